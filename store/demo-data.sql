-- Demo data for the local sandbox: workplaces of each type, four accounts,
-- the last four weeks of daily sales with their expense lines, and a few
-- closings gone wrong for the business overview to find.

INSERT INTO work (ID, WORK_NAME) VALUES
  ('PC01', '강남 PC방'),
  ('PC02', '신촌 PC방'),
  ('MU01', '홍대 멀티방'),
  ('CO01', '역삼 커피숍'),
  ('MA01', '분당 마트'),
  ('MA02', '판교 마트'),
  ('RT01', '구로 PC렌탈');

INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID) VALUES
  ('admin',   PASSWORD('admin123'), '김관리', 'PC01', '본사',   '1899-12-30 09:00:00', '1899-12-30 18:00:00', 1),
  ('pcstaff', PASSWORD('pc1234'),   '이피씨', 'PC01', 'PC방',   '1899-12-30 09:00:00', '1899-12-30 18:00:00', 4),
  ('mustaff', PASSWORD('mu1234'),   '박멀티', 'MU01', '멀티방', '1899-12-30 14:00:00', '1899-12-30 23:00:00', 4),
  ('costaff', PASSWORD('co1234'),   '최커피', 'CO01', '커피숍', '1899-12-30 07:30:00', '1899-12-30 16:30:00', 4);

-- One record per workplace and day for 28 days, by the workplace's own staff.
INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, CARD_AMT,
                   CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE)
WITH RECURSIVE days(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM days WHERE n < 27),
shops(work_id, member_id, b, e, base) AS (
  SELECT 'PC01', 'pcstaff', '09:00:00', '18:00:00', 420000 UNION ALL
  SELECT 'PC02', 'admin',   '10:00:00', '19:00:00', 380000 UNION ALL
  SELECT 'MU01', 'mustaff', '14:00:00', '23:00:00', 260000 UNION ALL
  SELECT 'CO01', 'costaff', '07:30:00', '16:30:00', 190000 UNION ALL
  SELECT 'MA01', 'admin',   '08:00:00', '20:00:00', 510000 UNION ALL
  SELECT 'RT01', 'admin',   '10:00:00', '19:00:00', 150000)
SELECT s.work_id, CURDATE() - INTERVAL d.n DAY, s.b, s.e, s.member_id,
       s.base + (d.n * 7919 MOD 90) * 1000,
       s.base * 3 DIV 5 + (d.n * 104729 MOD 50) * 1000,
       s.base + (d.n * 7919 MOD 90) * 1000 - (s.base * 3 DIV 5 + (d.n * 104729 MOD 50) * 1000),
       (d.n MOD 3) * 5000, '', 0, 0, CURDATE() - INTERVAL d.n DAY
FROM days d CROSS JOIN shops s
ORDER BY d.n DESC, s.work_id;

INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, REG_MEMBER_ID, REG_DATE)
SELECT ID, SALE_DATE, '생수', 8000, '', MEMBER_ID, SALE_DATE FROM sales;
INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, REG_MEMBER_ID, REG_DATE)
SELECT ID, SALE_DATE, '휴지', 4000, '2팩', MEMBER_ID, SALE_DATE FROM sales WHERE ID MOD 2 = 0;
INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, REG_MEMBER_ID, REG_DATE)
SELECT ID, SALE_DATE, '청소용품', 15000, '', MEMBER_ID, SALE_DATE FROM sales WHERE ID MOD 5 = 0;

UPDATE sales s
JOIN (SELECT SALES_ID, GROUP_CONCAT(CONCAT(SPEND_CONTENT, '/') ORDER BY ID SEPARATOR '') AS hist,
             SUM(SPEND_AMT) AS amt
      FROM spend GROUP BY SALES_ID) x ON x.SALES_ID = s.ID
SET s.SPEND_HIST = x.hist, s.SPEND_AMT = x.amt, s.CLOSING_AMT = s.SALE_AMT - x.amt;

-- What the business overview should find, counted back from today:
-- MA02 never closed a day; PC02 missed 3 days ago and MU01 5 and 6 days ago;
-- PC01 has a second, overlapping shift 4 days ago; MA01's daily sales disagree
-- with card + cash 2 days ago, CO01's closing amount with sales - expenses 7
-- days ago, and PC02's expense total with its lines 8 days ago.
DELETE FROM sales WHERE WORK_ID = 'PC02' AND SALE_DATE = CURDATE() - INTERVAL 3 DAY;
DELETE FROM sales
 WHERE WORK_ID = 'MU01' AND SALE_DATE IN (CURDATE() - INTERVAL 5 DAY, CURDATE() - INTERVAL 6 DAY);
INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, CARD_AMT,
                   CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE)
VALUES ('PC01', CURDATE() - INTERVAL 4 DAY, '17:00:00', '23:00:00', 'admin', 210000, 150000,
        60000, 0, '', 0, 210000, CURDATE() - INTERVAL 4 DAY);
UPDATE sales SET CASH_AMT = CASH_AMT - 10000
 WHERE WORK_ID = 'MA01' AND SALE_DATE = CURDATE() - INTERVAL 2 DAY;
UPDATE sales SET CLOSING_AMT = CLOSING_AMT + 5000
 WHERE WORK_ID = 'CO01' AND SALE_DATE = CURDATE() - INTERVAL 7 DAY;
UPDATE sales SET SPEND_AMT = SPEND_AMT + 3000, CLOSING_AMT = CLOSING_AMT - 3000
 WHERE WORK_ID = 'PC02' AND SALE_DATE = CURDATE() - INTERVAL 8 DAY;
