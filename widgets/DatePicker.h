#pragma once

#include "widgets/DateEdit.h"

// A date field that always holds a date (the sale date of a record).
class DatePicker : public DateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr) : DateEdit(parent, Empty::Never) {}
};
