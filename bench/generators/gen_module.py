#!/usr/bin/env python3
"""Writes a generated MerokScript program of a given number of lines (procedures, declarations,
expressions, control flow) and its Lua twin of the same shape, for the compile benchmark.

A compiled module's blocks are addressed by 16-bit offsets, so the program is split into
modules of at most --module-lines lines; the Lua twin is one file in which each module's text
stands in a do ... end block (its locals stay inside the block).

    gen_module.py [--lines N] [--module-lines M] OUTDIR
writes OUTDIR/zss/GENnnn.zss and OUTDIR/gen.lua."""
import argparse
import os

# One procedure of the MerokScript side and its Lua twin; 16 lines each.
ZSS_PROC = """Function F{n}(a As Long, b As Double) As Double
  Dim x As Long, y As Double, s As String
  x = a * 3 + {n} Mod 7
  y = b / 2.5 - x * 1.25
  If x > 100 And y < 50 Then
    y = y + 1
  ElseIf x < 0 Then
    y = y - 1
  Else
    y = y * 2
  End If
  For i = 1 To 10
    x = x + i Mod 3
  Next i
  s = "text" & "{n}"
  F{n} = y + x
End Function
"""
LUA_PROC = """function F{n}(a, b)
  local x, y, s = 0, 0.0, ""
  x = a * 3 + {n} % 7
  y = b / 2.5 - x * 1.25
  if x > 100 and y < 50 then
    y = y + 1
  elseif x < 0 then
    y = y - 1
  else
    y = y * 2
  end
  for i = 1, 10 do
    x = x + i % 3
  end
  s = "text" .. "{n}"
  return y + x
end
"""
PROC_LINES = ZSS_PROC.count("\n")
assert PROC_LINES == LUA_PROC.count("\n")


def header(lines, lang):
    """Declarations at the top of a module: named constants and module variables."""
    if lang == "zss":
        return ["Const LIMIT%d = %d" % (i, i * 10) for i in range(lines // 2)] + \
               ["Dim g%d As Long, h%d As String" % (i, i) for i in range(lines - lines // 2)]
    return ["local LIMIT%d = %d" % (i, i * 10) for i in range(lines // 2)] + \
           ["local g%d, h%d = 0, \"\"" % (i, i) for i in range(lines - lines // 2)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lines", type=int, default=100000)
    ap.add_argument("--module-lines", type=int, default=2000)
    ap.add_argument("outdir")
    args = ap.parse_args()
    head = 20
    per_module = max(1, (args.module_lines - head) // PROC_LINES)
    module_lines = head + per_module * PROC_LINES
    modules = max(1, -(-args.lines // module_lines))
    os.makedirs(os.path.join(args.outdir, "zss"), exist_ok=True)
    lua_file = open(os.path.join(args.outdir, "gen.lua"), "w")
    proc = 0
    total = 0
    for m in range(modules):
        zss = header(head, "zss")
        lua = header(head, "lua")
        for _ in range(per_module):
            zss.append(ZSS_PROC.format(n=proc).rstrip("\n"))
            lua.append(LUA_PROC.format(n=proc).rstrip("\n"))
            proc += 1
        total += module_lines
        with open(os.path.join(args.outdir, "zss", "GEN%03d.zss" % m), "w", newline="\r\n") as f:
            f.write("\n".join(zss) + "\n")
        lua_file.write("do\n" + "\n".join(lua) + "\nend\n")
    lua_file.close()
    print("%d modules of %d lines, %d lines, %d procedures" % (modules, module_lines, total, proc))


if __name__ == "__main__":
    main()
