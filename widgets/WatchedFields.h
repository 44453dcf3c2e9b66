#pragma once

#include <QHash>

class QObject;
class QWidget;

// The fields of a page whose keys and clicks the page watches, with the line
// edits inside them: an editable combo box or a date field hands its keys to
// an inner line edit, so they arrive there and not at the field itself.
class WatchedFields
{
public:
    // Installs `filter` on the field and on every line edit inside it.
    void watch(QWidget* field, QObject* filter);
    // The field that `watched` is or lies in; null for anything else.
    QWidget* fieldOf(QObject* watched) const { return m_fields.value(watched); }

private:
    QHash<QObject*, QWidget*> m_fields; // watched object -> its field
};
