/*
 * Registers itself as the provider for its own lifetime and answers each request by reading a
 * whole Qt resource into a local array and copying that to the caller's buffer.
 */
#include "Gui/Drawing/QtResIdDataProvider.h"

#include "Gui/Drawing/QtStringBridge.h"
#include "Utils/ByteBuffer.h"

#include <QByteArray>
#include <QFile>

QtResIdDataProvider::QtResIdDataProvider()
{
    SetResIdDataProvider(this);
}

QtResIdDataProvider::~QtResIdDataProvider()
{
    SetResIdDataProvider(nullptr);
}

bool QtResIdDataProvider::GetData(const ResId& id, ResType, const void*& data, int& length, ByteBuffer& buffer)
{
    data = nullptr;
    length = 0;
    QFile file(GetQtResourcePath(id, false));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    length = bytes.size();
    // The array dies on return, so its bytes have to be copied out.
    if (length > 0)
    {
        buffer.Clear();
        buffer.Append(bytes.constData(), length);
    }
    return true;
}
