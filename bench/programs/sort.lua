-- Sorting 200,000 elements: sixteen passes of a heapsort over 12,500 integers.
local n = 12500
local a = {}
local x, bad, total = 1, 0, 0
for pass = 1, 16 do
  for i = 1, n do
    x = (x * 25173 + 13849) % 65536
    a[i] = x
  end
  for start = n // 2, 1, -1 do
    local root = start
    while 2 * root <= n do
      local child = 2 * root
      if child < n and a[child] < a[child + 1] then child = child + 1 end
      if a[root] >= a[child] then break end
      a[root], a[child] = a[child], a[root]
      root = child
    end
  end
  for last = n, 2, -1 do
    a[1], a[last] = a[last], a[1]
    local root = 1
    while 2 * root <= last - 1 do
      local child = 2 * root
      if child < last - 1 and a[child] < a[child + 1] then child = child + 1 end
      if a[root] >= a[child] then break end
      a[root], a[child] = a[child], a[root]
      root = child
    end
  end
  for i = 2, n do
    if a[i - 1] > a[i] then bad = bad + 1 end
  end
  total = total + a[n // 2]
end
print(total, bad)
