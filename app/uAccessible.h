#pragma once

class QComboBox;
class QString;

// Gives a drop-down list the name screen readers announce. Qt's own accessible drop-down
// list answers the name with its current item on Linux, so the list gets an accessible
// interface of this program's that answers with `name`, and the current item as its value.
void NameComboBox(QComboBox* comboBox, const QString& name);
