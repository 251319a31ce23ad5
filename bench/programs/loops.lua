-- Nested arithmetic loops: 10,000 x 1,000 iterations over integer and float variables.
local total, d = 0, 0.0
for i = 1, 10000 do
  for j = 1, 1000 do
    local k = j % 7
    total = total + k
    d = d + k * 0.5
  end
end
print(total, d)
