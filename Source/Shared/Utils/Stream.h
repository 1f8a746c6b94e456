// The state of a framework stream. Streams never throw: failures set state bits.
#pragma once

class Stream
{
public:
    virtual ~Stream() = default;
    virtual bool IsGood() const = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsBad() const = 0;
    // Sets the state to the given standard iostate bits; 0 clears them all.
    virtual void Clear(int state = 0) = 0;
};
