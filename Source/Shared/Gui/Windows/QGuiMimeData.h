// QGuiMimeData: the mime data of a drag the framework itself started: it carries the
// shared GuiDropData across Qt's drag and drop, so a framework window receiving it gets
// the same data back. It offers no Qt formats of its own.
#pragma once

#include "Gui/Windows/GuiDropData.h"

#include <QMimeData>

class QGuiMimeData : public QMimeData
{
    Q_OBJECT

public:
    // Keeps a share of the data (null allowed) until it is destroyed.
    explicit QGuiMimeData(const GuiDropDataPtr& data) : m_Data(data) {}

    const GuiDropDataPtr& GetDropData() const { return m_Data; }

private:
    GuiDropDataPtr m_Data;
};
