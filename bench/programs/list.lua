-- A table of 100,000 integers under text keys: filled, walked with pairs, every key looked up.
local tbl = {}
for i = 1, 100000 do tbl["K" .. i] = i end
local total, tags, hits = 0, 0, 0
for k, v in pairs(tbl) do
  total = total + v
  tags = tags + #k
end
for i = 1, 100000 do
  if tbl["K" .. i] ~= nil then hits = hits + 1 end
end
print(total, tags, hits)
