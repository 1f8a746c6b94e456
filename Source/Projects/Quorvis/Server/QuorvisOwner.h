#pragma once

// What the server tells its owner: a manager asked it to quit or to be re-created.
class QuorvisOwner
{
public:
    virtual ~QuorvisOwner() = default;
    virtual void OnQuit() = 0;
    virtual void OnReload() = 0;
};
