/*
 * Gives named drop-down lists an accessible interface of their own. NameComboBox sets the name,
 * marks the list with a property and, on its first call, installs a factory that answers only for
 * marked QComboBox objects. That interface answers its name with the accessible name and its value
 * with the current text, has the popup list as its one child, reports expanded while that list is
 * visible, and opens the popup for either action.
 */
#include "uAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QString>

namespace {

// Marks the drop-down lists that NameComboBox has named.
const char* const kNamedProperty = "kvirlanAccessibleName";

class TNamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TNamedComboBoxAccessible(QComboBox* comboBox)
        : QAccessibleWidget(comboBox, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return comboBox()->accessibleName();
        case QAccessible::Value:
            return comboBox()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // The one child is the list that drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only the popup's view is child 0; null or any other interface gives -1.
        return child != nullptr && child->object() == comboBox()->view() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = comboBox()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            comboBox()->showPopup();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox") || object == nullptr ||
        !object->property(kNamedProperty).toBool()) {
        return nullptr;
    }
    return new TNamedComboBoxAccessible(static_cast<QComboBox*>(object));
}

} // namespace

void NameComboBox(QComboBox* comboBox, const QString& name) {
    // A function-local static is initialised once, so the comma expression installs the factory on
    // the first call only.
    static const bool installed = (QAccessible::installFactory(NamedComboBoxFactory), true);
    (void)installed;
    comboBox->setAccessibleName(name);
    comboBox->setProperty(kNamedProperty, true);
    // An interface Qt made before the list was named stays cached until it is dropped.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(comboBox);
        cached != nullptr && dynamic_cast<TNamedComboBoxAccessible*>(cached) == nullptr) {
        // An interface of this class is kept; one of another class is deleted so the next query
        // goes through the factory.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    }
}
