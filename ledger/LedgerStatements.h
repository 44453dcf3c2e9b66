#pragma once

#include <QString>

// The statements of the sales lists, composed as text. Pure functions: they
// read nothing but their arguments.
namespace ledger {

// Search of sales records. An empty workplace or staff name and a compact date
// not above "20000000" (such as "18991230", the empty date) add no condition.
QString makeSelQuery(const QString& vp_sWorkID, const QString& vp_sSaleDate,
                     const QString& vp_sMemberID);

// Deletes the records whose ids are joined, with ", ", in vp_sNum.
QString makeDelQuery(const QString& vp_sNum);

} // namespace ledger
