-- Recursive Fibonacci, as Fibonacci.zelscript.
local function fibonacci(n)
    if n < 2 then
        return n
    end
    return fibonacci(n - 1) + fibonacci(n - 2)
end

local start = os.clock()
local result = fibonacci(30)
local elapsed = os.clock() - start
print(string.format("result %d", result))
print(string.format("time %.6f", elapsed))
