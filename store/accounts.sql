-- The program's own account, telu_app, on the current database: it may read
-- member (all but its password hashes) and work and read and write sales and
-- spend, nothing else (no other table or database, no change of a table). A
-- sign-in compares a password through telu_password_matches(), which runs
-- with the rights of the administrator who ran this script: whoever copies the
-- account from a shop PC's settings cannot read the staff's hashes. Run it as an administrator on the
-- database the program uses, with the account's password set first:
--
--   mariadb telu_erp -e "SET @telu_app_password = '...';
--     SOURCE /usr/share/telu-erp/accounts.sql"
--
-- Whatever else the account held on this database, and anything it held on
-- every database, is taken away first, so that these grants are all it has
-- here; its grants on other databases stay. Running it again sets the
-- password anew. The account may connect from any host: the shop PCs reach the
-- server over the network. The names are composed into prepared statements because GRANT and
-- ALTER USER take no parameters; the database name is quoted as an identifier
-- and the password goes in as its hash, so neither can change the statement.

DELIMITER ;;
BEGIN NOT ATOMIC
  IF @telu_app_password IS NULL OR @telu_app_password = '' THEN
    SIGNAL SQLSTATE '45000'
      SET MESSAGE_TEXT = 'Set @telu_app_password to the password of telu_app first';
  END IF;
  IF DATABASE() IS NULL THEN
    SIGNAL SQLSTATE '45000'
      SET MESSAGE_TEXT = 'Choose the database of the program first (USE telu_erp)';
  END IF;
END;;

-- Whether an account's stored hash is the digest the program computed of the
-- password typed (both as PASSWORD() writes them). The collations are spelled
-- out: the routine's parameters must not clash with the columns'.
CREATE OR REPLACE FUNCTION telu_password_matches(p_id VARCHAR(50) CHARACTER SET utf8mb4,
                                                 p_digest VARCHAR(64) CHARACTER SET utf8mb4)
  RETURNS TINYINT
  READS SQL DATA
  SQL SECURITY DEFINER
  RETURN EXISTS (SELECT 1 FROM member
                 WHERE ID = p_id COLLATE utf8mb4_general_ci
                   AND PASSWORD = p_digest COLLATE utf8mb4_general_ci);;

BEGIN NOT ATOMIC
  CREATE USER IF NOT EXISTS 'telu_app'@'%';
  SET @telu_app_statement = CONCAT('ALTER USER ''telu_app''@''%'' IDENTIFIED BY PASSWORD ''',
                                   PASSWORD(@telu_app_password), '''');
  PREPARE telu_app_statement FROM @telu_app_statement;
  EXECUTE telu_app_statement;

  REVOKE ALL PRIVILEGES ON *.* FROM 'telu_app'@'%';
  SET @telu_app_database = CONCAT('`', REPLACE(DATABASE(), '`', '``'), '`');
  BEGIN
    -- 1141: nothing was granted on the database as a whole.
    DECLARE CONTINUE HANDLER FOR 1141 BEGIN END;
    SET @telu_app_statement = CONCAT('REVOKE ALL PRIVILEGES ON ', @telu_app_database,
                                     '.* FROM ''telu_app''@''%''');
    PREPARE telu_app_statement FROM @telu_app_statement;
    EXECUTE telu_app_statement;
  END;
  FOR held IN (
    SELECT TABLE_NAME AS name FROM information_schema.TABLE_PRIVILEGES
    WHERE GRANTEE = '''telu_app''@''%''' AND TABLE_SCHEMA = DATABASE()
    UNION
    SELECT TABLE_NAME FROM information_schema.COLUMN_PRIVILEGES
    WHERE GRANTEE = '''telu_app''@''%''' AND TABLE_SCHEMA = DATABASE())
  DO
    SET @telu_app_statement = CONCAT('REVOKE ALL PRIVILEGES ON ', @telu_app_database, '.`',
                                     REPLACE(held.name, '`', '``'),
                                     '` FROM ''telu_app''@''%''');
    PREPARE telu_app_statement FROM @telu_app_statement;
    EXECUTE telu_app_statement;
  END FOR;

  FOR wanted IN (
    SELECT 'SELECT (ID, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID)' AS privileges,
           'member' AS name UNION ALL
    SELECT 'SELECT', 'work' UNION ALL
    SELECT 'SELECT, INSERT, UPDATE, DELETE', 'sales' UNION ALL
    SELECT 'SELECT, INSERT, UPDATE, DELETE', 'spend')
  DO
    SET @telu_app_statement = CONCAT('GRANT ', wanted.privileges, ' ON ',
                                     @telu_app_database, '.`', wanted.name, '`',
                                     ' TO ''telu_app''@''%''');
    PREPARE telu_app_statement FROM @telu_app_statement;
    EXECUTE telu_app_statement;
  END FOR;
  SET @telu_app_statement = CONCAT('GRANT EXECUTE ON FUNCTION ', @telu_app_database,
                                   '.`telu_password_matches` TO ''telu_app''@''%''');
  PREPARE telu_app_statement FROM @telu_app_statement;
  EXECUTE telu_app_statement;
  DEALLOCATE PREPARE telu_app_statement;
  SET @telu_app_statement = NULL, @telu_app_database = NULL;
END;;
DELIMITER ;
