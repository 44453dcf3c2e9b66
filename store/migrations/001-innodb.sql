-- Moves the four tables to InnoDB. Older installations made them MyISAM,
-- which knows no transactions: a save that failed halfway left a partial
-- record, and the program refuses such a database at sign-in. A table on
-- InnoDB already is left alone (naming the engine again would rebuild it).
--
-- MyISAM keeps no foreign keys, so the key that deletes a record's expense
-- lines with it is added afterwards, unchecked: lines that records deleted
-- before left behind stay where they are, as a migration removes nothing.

DELIMITER //
BEGIN NOT ATOMIC
  FOR t IN (SELECT TABLE_NAME AS name FROM information_schema.TABLES
            WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'
              AND TABLE_NAME IN ('work', 'member', 'sales', 'spend') AND ENGINE <> 'InnoDB')
  DO
    EXECUTE IMMEDIATE CONCAT('ALTER TABLE `', t.name, '` ENGINE=InnoDB');
  END FOR;
END //
DELIMITER ;

SET SESSION foreign_key_checks = 0;
ALTER TABLE spend ADD CONSTRAINT spend_sales FOREIGN KEY IF NOT EXISTS (SALES_ID)
  REFERENCES sales (ID) ON DELETE CASCADE;
SET SESSION foreign_key_checks = 1;
