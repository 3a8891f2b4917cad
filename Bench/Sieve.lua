-- The sieve of Eratosthenes over an 8192-element array, repeated, as
-- Sieve.zelscript (indexes from 0, as there).
local function sieve()
    local flags = {}
    local count = 0
    for i = 0, 8191 do
        flags[i] = 1
    end
    for i = 2, 8191 do
        local flag = flags[i]
        if flag ~= 0 then
            count = count + 1
            local j = i + i
            while j < 8192 do
                flags[j] = 0
                j = j + i
            end
        end
    end
    return count
end

local function sieves(rounds)
    local total = 0
    for round = 1, rounds do
        total = total + sieve()
    end
    return total
end

local start = os.clock()
local result = sieves(200)
local elapsed = os.clock() - start
print(string.format("result %d", result))
print(string.format("time %.6f", elapsed))
