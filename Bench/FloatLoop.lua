-- Float accumulation, ten million steps, as FloatLoop.zelscript.
local function accumulate(steps)
    local sum = 0.0
    local x = 0.0
    for i = 1, steps do
        x = x + 0.5
        x = x % 2.0
        sum = sum + x * 0.125
    end
    return sum
end

local start = os.clock()
local result = accumulate(10000000)
local elapsed = os.clock() - start
print(string.format("result %f", result))
print(string.format("time %.6f", elapsed))
