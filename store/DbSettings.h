#pragma once

// The built-in connection settings: the host comes from the CMake cache
// variable TELU_DB_HOST. A settings file may override each (store/Settings.h).
namespace store {

inline constexpr const char* dbHost = TELU_DB_HOST;
inline constexpr unsigned int dbPort = 3306;
inline constexpr const char* dbUser = "root";
inline constexpr const char* dbPassword = "qlomtx";
inline constexpr const char* dbName = "telu_erp";

// Seconds a connect attempt may wait before it counts as failed.
inline constexpr unsigned int dbConnectTimeout = 5;

} // namespace store
