#pragma once

#include <QDateEdit>

// A date picker: a date in the short date format with a calendar popup. Tab
// leaves the field as it does every other field, instead of stepping through
// the day, month and year sections.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};
