-- Schema of database telu_erp. Tables member and work are maintained outside
-- the program; sales and spend are written by it.
--
-- Texts compare under utf8mb4_uca1400_ai_ci (Unicode 14 weights, without
-- regard to case or accents). utf8mb4_general_ci gives every character beyond
-- the basic plane one and the same weight, so a staff-name prefix of one emoji
-- or one rare hanja listed every name that began with any of them; here
-- distinct characters stay distinct, and Latin letters still match in either
-- case. The ID columns keep utf8mb4_general_ci: the search looks up member and
-- work by them once per sales record, and a UCA comparison made those lookups
-- about a tenth slower (docs/DESIGN.md). IDs are matched without regard to
-- case at sign-in and by the joins, as before; an ID that differs from another
-- only by a character beyond the basic plane counts as the same ID. Joined
-- columns share their collation so that the primary keys serve the joins.

CREATE TABLE IF NOT EXISTS work (
  ID        VARCHAR(20)  COLLATE utf8mb4_general_ci NOT NULL,
  WORK_NAME VARCHAR(100) NULL,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

CREATE TABLE IF NOT EXISTS member (
  ID         VARCHAR(50)  COLLATE utf8mb4_general_ci NOT NULL,
  PASSWORD   VARCHAR(64)  NULL,
  NAME       VARCHAR(50)  NULL,
  WORK_ID    VARCHAR(20)  COLLATE utf8mb4_general_ci NULL,
  WORK_GB    VARCHAR(20)  NULL,
  WORK_BEGIN DATETIME     NULL,
  WORK_END   DATETIME     NULL,
  LEVEL_ID   INT          NULL,
  PRIMARY KEY (ID),
  KEY member_name (NAME)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

-- No foreign keys to member or work: the lists rely on records whose staff
-- member or workplace has gone.
--
-- Indexes are chosen for the search of the sales lists, which joins member and
-- sales and orders by the record id. member.NAME and sales.MEMBER_ID serve the
-- staff-name prefix: the server reads the few matching staff members and then
-- their records (0.06 of the time of reading every record at a million). They
-- would also let it start every other search from member and then sort the
-- whole result, two to three times as slow; the statements without a name
-- filter therefore name sales as the first table (ledger/LedgerStatements).
-- Databases made before these indexes get them from store/migrations.
CREATE TABLE IF NOT EXISTS sales (
  ID          INT          NOT NULL AUTO_INCREMENT,
  WORK_ID     VARCHAR(20)  COLLATE utf8mb4_general_ci NULL,
  SALE_DATE   DATE         NULL,
  BEGIN_TIME  TIME         NULL,
  END_TIME    TIME         NULL,
  MEMBER_ID   VARCHAR(50)  COLLATE utf8mb4_general_ci NULL,
  SALE_AMT    INT          NULL,
  CARD_AMT    INT          NULL,
  CASH_AMT    INT          NULL,
  ETC_AMT     INT          NULL,
  SPEND_HIST  VARCHAR(4000) NULL,
  SPEND_AMT   INT          NULL,
  CLOSING_AMT INT          NULL,
  REG_DATE    DATE         NULL,
  upd_date    DATE         NULL,
  PRIMARY KEY (ID),
  KEY sales_sale_date (SALE_DATE),
  KEY sales_member_id (MEMBER_ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

-- An expense line goes with its sales record.
CREATE TABLE IF NOT EXISTS spend (
  ID            INT          NOT NULL AUTO_INCREMENT,
  SALES_ID      INT          NOT NULL,
  SPEND_DATE    DATE         NULL,
  SPEND_CONTENT VARCHAR(1000) NULL,
  SPEND_AMT     INT          NULL,
  SPEND_ETC     VARCHAR(1000) NULL,
  REG_MEMBER_ID VARCHAR(50)  COLLATE utf8mb4_general_ci NULL,
  REG_DATE      DATE         NULL,
  PRIMARY KEY (ID),
  KEY spend_sales_id (SALES_ID),
  CONSTRAINT spend_sales FOREIGN KEY (SALES_ID) REFERENCES sales (ID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
