-- Schema of database telu_erp. Tables member and work are maintained outside
-- the program; sales and spend are written by it.

CREATE TABLE IF NOT EXISTS work (
  ID        VARCHAR(20)  NOT NULL,
  WORK_NAME VARCHAR(100) NULL,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE IF NOT EXISTS member (
  ID         VARCHAR(50)  NOT NULL,
  PASSWORD   VARCHAR(64)  NULL,
  NAME       VARCHAR(50)  NULL,
  WORK_ID    VARCHAR(20)  NULL,
  WORK_GB    VARCHAR(20)  NULL,
  WORK_BEGIN DATETIME     NULL,
  WORK_END   DATETIME     NULL,
  LEVEL_ID   INT          NULL,
  PRIMARY KEY (ID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- No foreign keys to member or work: the lists rely on records whose staff
-- member or workplace has gone.
--
-- Indexes are chosen for the search of the sales lists, which joins member and
-- sales and orders by the record id. The server must drive that join from
-- sales in id order. An index on sales.MEMBER_ID (or on WORK_ID, or on
-- member.NAME) lets MariaDB start from member instead and then materialise and
-- sort the whole result: at a million records it made the unfiltered list
-- two to three times and the workplace-type list three times as slow, for a
-- staff-name prefix search of 0.1 s instead of 1.1 s. The whole list is the
-- common case, so that index is left out. SALE_DATE is selective and safe.
CREATE TABLE IF NOT EXISTS sales (
  ID          INT          NOT NULL AUTO_INCREMENT,
  WORK_ID     VARCHAR(20)  NULL,
  SALE_DATE   DATE         NULL,
  BEGIN_TIME  TIME         NULL,
  END_TIME    TIME         NULL,
  MEMBER_ID   VARCHAR(50)  NULL,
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
  KEY sales_sale_date (SALE_DATE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- An expense line goes with its sales record.
CREATE TABLE IF NOT EXISTS spend (
  ID            INT          NOT NULL AUTO_INCREMENT,
  SALES_ID      INT          NOT NULL,
  SPEND_DATE    DATE         NULL,
  SPEND_CONTENT VARCHAR(1000) NULL,
  SPEND_AMT     INT          NULL,
  SPEND_ETC     VARCHAR(1000) NULL,
  REG_MEMBER_ID VARCHAR(50)  NULL,
  REG_DATE      DATE         NULL,
  PRIMARY KEY (ID),
  KEY spend_sales_id (SALES_ID),
  CONSTRAINT spend_sales FOREIGN KEY (SALES_ID) REFERENCES sales (ID) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;
