#pragma once

#include <QString>

// The signed-in user, as read from table member at the sign-in.
struct TLoginInfo
{
    QString sLogin_ID;
    QString sLogin_Name;
    QString sLogin_Work;
    QString sLogin_WorkGb;
    double sLogin_WorkBegin = 0.0; // date-time; only the time of day is used
    double sLogin_WorkEnd = 0.0;
    int sLogin_Level = 0;
};
