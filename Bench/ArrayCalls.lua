-- Many small function calls with array arguments, as ArrayCalls.zelscript.
local function dot3(a, b)
    return a[1] * b[1] + a[2] * b[2] + a[3] * b[3]
end

local function swapEnds(a)
    local t = a[1]
    a[1] = a[3]
    a[3] = t
end

local function calls(count)
    local p = {1.0, 2.0, 3.0}
    local q = {0.5, 0.25, 0.125}
    local total = 0.0
    for i = 1, count do
        total = total + dot3(p, q)
        swapEnds(p)
    end
    return total
end

local start = os.clock()
local result = calls(1000000)
local elapsed = os.clock() - start
print(string.format("result %f", result))
print(string.format("time %.6f", elapsed))
