/*
 * Maps each watched field and every line edit inside it back to the field, installing the same
 * event filter on each.
 */
#include "widgets/WatchedFields.h"

#include <QLineEdit>

void WatchedFields::watch(QWidget* field, QObject* filter)
{
    m_fields.insert(field, field);
    field->installEventFilter(filter);
    for (QLineEdit* inner : field->findChildren<QLineEdit*>()) {
        m_fields.insert(inner, field);
        inner->installEventFilter(filter);
    }
}
