/*
 * Walks a QObject tree recursively and turns it into text. The walk itself knows nothing of the
 * output: it hands each object to a visitor, and the dump is one such visitor, which appends a
 * line per object to a byte array.
 */
#include "Gui/Windows/QtObjectTree.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Gui/Windows/QtControlPropertyAccess.h"

#include <QWidget>

namespace {

class DumpVisitor : public ObjectTreeVisitor
{
public:
    bool EnterObject(QObject* object, QObject*, int depth) override
    {
        // At depth 2 the line starts with four minus signs; the UTF-8 bytes of the description
        // follow unchanged.
        m_Text += QByteArray(2 * depth, '-') + ' ' + QByteArray(DescribeObject(object).c_str()) + '\n';
        return true;
    }
    void LeaveObject(QObject*, QObject*, int) override {}

    QByteArray m_Text;
};

} // namespace

void VisitObjectTree(ObjectTreeVisitor& visitor, QObject* object, QObject* parent, int depth)
{
    if (object == nullptr)
        return;
    // The child list is iterated in place, so a visitor must not add, delete or reparent children
    // of an object being visited.
    if (visitor.EnterObject(object, parent, depth))
        for (QObject* child : object->children())
            VisitObjectTree(visitor, child, object, depth + 1);
    visitor.LeaveObject(object, parent, depth);
}

AnsiString DescribeObject(const QObject* object)
{
    if (object == nullptr)
        return AnsiString();
    QString text = QString::fromLatin1(object->metaObject()->className()) + ' ' + object->objectName();
    if (object->isWidgetType())
    {
        const auto* widget = static_cast<const QWidget*>(object);
        const QRect geometry = widget->geometry();
        text += ' ' + ToQString(QtControlPropertyAccess::GetText(widget)) +
                QString::asprintf("(%d,%d) [%d x %d]", geometry.x(), geometry.y(), geometry.width(), geometry.height());
        // isHidden() tells the widget's own state: a child that is invisible merely because its
        // parent is hidden gets no mark.
        if (widget->isHidden())
            text += QStringLiteral(" [hidden]");
    }
    return AnsiString(text.toUtf8().toStdString());
}

AnsiString DumpObjectTree(QObject* root)
{
    DumpVisitor visitor;
    VisitObjectTree(visitor, root, nullptr, 0);
    return AnsiString(visitor.m_Text.toStdString());
}
