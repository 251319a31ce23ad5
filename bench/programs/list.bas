10 REM 100,000 numbers under text keys in an open-addressing hash table (the language has no
20 REM associative container): filled, walked over its slots, every key looked up.
30 SIZE = 131071
40 DIM KEY$(131071), VALUE(131071)
50 FOR I = 1 TO 100000
60 K$ = "K" + MID$(STR$(I), 2)
70 GOSUB 500
80 KEY$(H) = K$ : VALUE(H) = I
90 NEXT I
100 TOTAL = 0 : TAGS = 0
110 FOR H = 0 TO SIZE - 1
120 IF KEY$(H) <> "" THEN TOTAL = TOTAL + VALUE(H) : TAGS = TAGS + LEN(KEY$(H))
130 NEXT H
140 HITS = 0
150 FOR I = 1 TO 100000
160 K$ = "K" + MID$(STR$(I), 2)
170 GOSUB 500
180 IF KEY$(H) <> "" THEN HITS = HITS + 1
190 NEXT I
200 PRINT TOTAL; TAGS; HITS
210 SYSTEM
500 REM H = the slot of K$: its own or the first free one.
510 H = 0
520 FOR J = 1 TO LEN(K$)
530 H = (H * 31 + ASC(MID$(K$, J, 1))) MOD SIZE
540 NEXT J
550 IF KEY$(H) = "" THEN RETURN
560 IF KEY$(H) = K$ THEN RETURN
570 H = (H + 1) MOD SIZE
580 GOTO 550
