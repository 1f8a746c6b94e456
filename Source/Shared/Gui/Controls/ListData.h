// ListData: data an owner attaches to an item of a combo box; the box owns and deletes
// it when the box goes.
#pragma once

class ListData
{
public:
    virtual ~ListData() {}
};
