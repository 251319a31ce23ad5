10 REM Floating point: a midpoint sum for pi over 1,000,000 steps and the sum of the squares
20 REM of the midpoints (seven operations a step, 7 million in all).
30 H = 1 / 1000000
40 S = 0
50 Q = 0
60 FOR I = 1 TO 1000000
70 X = (I - 0.5) * H
80 S = S + 4 / (1 + X * X)
90 Q = Q + X * X
100 NEXT I
110 PRINT S * H; Q
120 SYSTEM
