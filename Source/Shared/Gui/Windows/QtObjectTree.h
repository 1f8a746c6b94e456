// A textual dump of a Qt object tree, for diagnosis.
#pragma once

#include "Utils/AnsiString.h"

class QObject;

class ObjectTreeVisitor
{
public:
    virtual ~ObjectTreeVisitor() {}
    // Called before the object's children; false skips them.
    virtual bool EnterObject(QObject* object, QObject* parent, int depth) = 0;
    // Called after the children (also when they were skipped).
    virtual void LeaveObject(QObject* object, QObject* parent, int depth) = 0;
};

// Visits the object and, while the visitor enters, its children in Qt's order with
// depth + 1. Nothing for a null object.
void VisitObjectTree(ObjectTreeVisitor& visitor, QObject* object, QObject* parent, int depth);
// "<class> <object name>", for a widget followed by " <text>(x,y) [w x h]" and
// " [hidden]" when it is hidden; UTF-8. Empty for null.
AnsiString DescribeObject(const QObject* object);
// One line per object under root, root first: 2 x depth minus signs, a space, its
// description, "\n". Empty for null.
AnsiString DumpObjectTree(QObject* root);
