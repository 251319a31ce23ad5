-- String building and scanning: five passes of 20,000 one-character concatenations, then a
-- plain find scan for "XYZ" and a one-character sub scan for "A".
local found, letters, total = 0, 0, 0
for pass = 1, 5 do
  local s = ""
  for i = 1, 20000 do s = s .. string.char(65 + (i * pass) % 26) end
  total = total + #s
  local p = 1
  while true do
    p = string.find(s, "XYZ", p, true)
    if not p then break end
    found = found + 1
    p = p + 1
  end
  for i = 1, #s do
    if string.sub(s, i, i) == "A" then letters = letters + 1 end
  end
end
print(total, found, letters)
