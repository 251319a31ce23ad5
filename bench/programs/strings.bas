10 REM String building and scanning: five passes of 20,000 one-character concatenations,
20 REM then an INSTR scan for "XYZ" and a MID$ scan for "A".
30 FOUND = 0
40 LETTERS = 0
50 TOTAL = 0
60 FOR PASS = 1 TO 5
70 S$ = ""
80 FOR I = 1 TO 20000
90 S$ = S$ + CHR$(65 + (I * PASS) MOD 26)
100 NEXT I
110 TOTAL = TOTAL + LEN(S$)
120 P = 1
130 P = INSTR(P, S$, "XYZ")
140 IF P = 0 THEN GOTO 170
150 FOUND = FOUND + 1
160 P = P + 1 : GOTO 130
170 FOR I = 1 TO LEN(S$)
180 IF MID$(S$, I, 1) = "A" THEN LETTERS = LETTERS + 1
190 NEXT I
200 NEXT PASS
210 PRINT TOTAL; FOUND; LETTERS
220 SYSTEM
