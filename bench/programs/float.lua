-- Floating point: a midpoint sum for pi over 1,000,000 steps and the sum of the squares of the
-- midpoints (seven float operations a step, 7 million in all).
local h, s, q = 1 / 1000000, 0.0, 0.0
for i = 1, 1000000 do
  local x = (i - 0.5) * h
  s = s + 4 / (1 + x * x)
  q = q + x * x
end
print(s * h, q)
