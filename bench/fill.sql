-- Fills the current database with a chain of workplaces, its staff and
-- @records realistic daily sales records with their expense lines.
-- Needs the SEQUENCE engine (seq_1_to_N tables), which MariaDB ships.

SET @surnames = '김,이,박,최,정,강,조,윤,장,임,한,오,서,신,권,황,안,송,류,홍';
SET @given = '민준,서연,도윤,서윤,시우,지우,주원,하은,하준,지호,예준,수아,지후,지민,준서,채원,건우,유진,현우,다은,선우,소율,연우,예린,유준,수빈,정우,지아,승우,하린';
SET @places = '강남,신촌,홍대,역삼,분당,종로,잠실,신림,노원,수원,인천,부천,일산,안양,대전,대구,부산,광주,울산,창원';
SET @items = '생수,휴지,청소용품,커피원두,컵라면,과자,음료,세제,쓰레기봉투,전구,마우스,키보드,헤드셋,우유,설탕';

INSERT INTO work (ID, WORK_NAME)
SELECT CONCAT(ELT(1 + (seq MOD 4), 'PC', 'MU', 'CO', 'MA'), LPAD(seq, 3, '0')),
       CONCAT(SUBSTRING_INDEX(SUBSTRING_INDEX(@places, ',', 1 + seq MOD 20), ',', -1), ' ',
              seq DIV 20 + 1, '호점 ',
              ELT(1 + (seq MOD 4), 'PC방', '멀티방', '커피숍', '마트'))
FROM seq_1_to_300;

INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID)
SELECT CONCAT('staff', LPAD(seq, 4, '0')), PASSWORD('pw'),
       CONCAT(SUBSTRING_INDEX(SUBSTRING_INDEX(@surnames, ',', 1 + seq MOD 20), ',', -1),
              SUBSTRING_INDEX(SUBSTRING_INDEX(@given, ',', 1 + (seq * 7) MOD 30), ',', -1)),
       CONCAT(ELT(1 + (seq MOD 4), 'PC', 'MU', 'CO', 'MA'), LPAD(1 + seq MOD 300, 3, '0')),
       ELT(1 + (seq MOD 4), 'PC방', '멀티방', '커피숍', '마트'),
       '1899-12-30 09:00:00', '1899-12-30 18:00:00', 4
FROM seq_1_to_1000;

-- Three shifts a day per workplace, going back from today.
INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, CARD_AMT,
                   CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE)
SELECT w, d, ELT(1 + shift, '06:00:00', '14:00:00', '22:00:00'),
       ELT(1 + shift, '14:00:00', '22:00:00', '06:00:00'),
       CONCAT('staff', LPAD(1 + (seq * 31) MOD 1000, 4, '0')),
       card + cash, card, cash, (seq MOD 7) * 1000,
       ELT(1 + seq MOD 5, '생수/', '생수/휴지/', '', '커피원두/우유/설탕/', '청소용품/'),
       ELT(1 + seq MOD 5, 8000, 12000, 0, 61000, 15000),
       card + cash - ELT(1 + seq MOD 5, 8000, 12000, 0, 61000, 15000), d
FROM (SELECT seq, CONCAT(ELT(1 + k MOD 4, 'PC', 'MU', 'CO', 'MA'), LPAD(k, 3, '0')) AS w,
             CURDATE() - INTERVAL (seq DIV 300) DAY AS d,
             seq MOD 3 AS shift,
             100000 + (seq * 7919) MOD 400000 AS card,
             50000 + (seq * 104729) MOD 300000 AS cash
      FROM (SELECT seq, 1 + ((seq DIV 3) MOD 100) * 3 AS k
            FROM seq_1_to_10000000 WHERE seq <= @records) q) s
ORDER BY d, seq;

INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, REG_MEMBER_ID, REG_DATE)
SELECT ID, SALE_DATE, SUBSTRING_INDEX(SPEND_HIST, '/', 1), IF(SPEND_AMT > 20000, 30000, 8000), '',
       MEMBER_ID, SALE_DATE
FROM sales WHERE SPEND_HIST <> '';
INSERT INTO spend (SALES_ID, SPEND_DATE, SPEND_CONTENT, SPEND_AMT, SPEND_ETC, REG_MEMBER_ID, REG_DATE)
SELECT ID, SALE_DATE, SUBSTRING_INDEX(SUBSTRING_INDEX(SPEND_HIST, '/', 2), '/', -1),
       SPEND_AMT - IF(SPEND_AMT > 20000, 30000, 8000), '1팩', MEMBER_ID, SALE_DATE
FROM sales WHERE SPEND_HIST LIKE '%/%/%';
