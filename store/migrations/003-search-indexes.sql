-- The indexes that serve the staff-name prefix search (store/schema.sql).
CREATE INDEX IF NOT EXISTS member_name ON member (NAME);
CREATE INDEX IF NOT EXISTS sales_member_id ON sales (MEMBER_ID);
