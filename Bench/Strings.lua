-- Building and comparing strings, as Strings.zelscript: CompareString gives
-- -1, 0 or 1 by byte order, as the comparison below does.
local function compare(a, b)
    if a < b then
        return -1
    elseif a > b then
        return 1
    end
    return 0
end

local function strings(rounds)
    local score = 0
    for round = 1, rounds do
        local a = "item"
        local b = "item"
        for k = 1, 12 do
            a = a .. k
            b = b .. k
        end
        if a == b then
            score = score + 1
        end
        b = b .. "!"
        score = score + compare(a, b)
        score = score + compare(b, a) * 2
        score = score + #b
    end
    return score
end

local start = os.clock()
local result = strings(100000)
local elapsed = os.clock() - start
print(string.format("result %d", result))
print(string.format("time %.6f", elapsed))
