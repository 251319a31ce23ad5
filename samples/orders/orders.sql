-- The sample's order book: 3,000 orders of 150 customers, the same rows on SQLite and on
-- PostgreSQL (made by recursive queries both understand; whole numbers only, so that both
-- show the same texts).
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(30), city VARCHAR(20), item VARCHAR(20), quantity INTEGER, price INTEGER, status VARCHAR(10));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO orders SELECT i, 'Customer ' || (1 + i % 150),
  CASE i % 5 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Bergen' WHEN 2 THEN 'Lyon' WHEN 3 THEN 'Porto' ELSE 'Turku' END,
  CASE i % 4 WHEN 0 THEN 'Lamp' WHEN 1 THEN 'Desk' WHEN 2 THEN 'Chair' ELSE 'Shelf' END,
  1 + i % 9, 10 + (i * 37) % 490, CASE WHEN i % 7 = 0 THEN 'open' ELSE 'shipped' END FROM n;
