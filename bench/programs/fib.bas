10 REM Recursive Fibonacci of 27. Recursion through GOSUB with an explicit stack, since the
20 REM interpreter's FUNCTIONs cannot call themselves.
30 DIM S(40), T(40)
40 SP = 0
50 N = 27
60 GOSUB 100
70 PRINT R
80 SYSTEM
100 IF N < 2 THEN R = N : RETURN
110 SP = SP + 1
120 S(SP) = N
130 N = N - 1
140 GOSUB 100
150 T(SP) = R
160 N = S(SP) - 2
170 GOSUB 100
180 R = T(SP) + R
190 SP = SP - 1
200 RETURN
