-- Brings every text column to the collation of store/schema.sql: texts under
-- utf8mb4_uca1400_ai_ci, IDs under utf8mb4_general_ci. All four tables in one
-- run: joined columns must share their collation, and a database whose member
-- table alone was converted fails every search with "Illegal mix of
-- collations". A column already as the schema has it is left unchanged.

ALTER TABLE work
  MODIFY ID VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NOT NULL,
  MODIFY WORK_NAME VARCHAR(100) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

ALTER TABLE member
  MODIFY ID VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NOT NULL,
  MODIFY PASSWORD VARCHAR(64) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  MODIFY NAME VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  MODIFY WORK_ID VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL,
  MODIFY WORK_GB VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

ALTER TABLE sales
  MODIFY WORK_ID VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL,
  MODIFY MEMBER_ID VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL,
  MODIFY SPEND_HIST VARCHAR(4000) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;

ALTER TABLE spend
  MODIFY SPEND_CONTENT VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  MODIFY SPEND_ETC VARCHAR(1000) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NULL,
  MODIFY REG_MEMBER_ID VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL,
  DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_uca1400_ai_ci;
