#pragma once

// What the server tells its owner: a manager asked it to quit or to be re-created.
// And what it asks: whether the owner is about to end or replace it, so that a
// wait for a peer ends at once.
class QuorvisOwner
{
public:
    virtual ~QuorvisOwner() = default;
    virtual void OnQuit() = 0;
    virtual void OnReload() = 0;
    virtual bool IsStopping() const { return false; }
};
