#pragma once

#include <QString>

// The statements of the sales lists, composed as text. Pure functions: they
// read nothing but their arguments.
namespace ledger {

// Search of sales records. An empty workplace or staff name and a compact date
// not above "20000000" (such as "18991230", the empty date) add no condition.
QString makeSelQuery(const QString& vp_sWorkID, const QString& vp_sSaleDate,
                     const QString& vp_sMemberID);

// The records of one workplace on one day, exactly as a business overview
// cell counts them: the workplace id equal as the server compares ids (no
// pattern), records whose staff member is gone included. An empty id stands
// for the records without a workplace. Same columns as makeSelQuery.
QString makeDayQuery(const QString& workId, const QString& compactDate);

// Deletes the records whose ids are joined, with ", ", in vp_sNum.
QString makeDelQuery(const QString& vp_sNum);

} // namespace ledger
