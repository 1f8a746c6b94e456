// Stream state over a standard stream (none: not good, at end, bad).
#pragma once

#include "Utils/Stream.h"

#include <ios>

class CStream : public virtual Stream
{
public:
    explicit CStream(std::ios* ios = nullptr) : m_Ios(ios) {}

    bool IsGood() const override;
    bool IsEof() const override;
    bool IsBad() const override;
    void Clear(int state = 0) override;

protected:
    void SetIos(std::ios* ios) { m_Ios = ios; }

private:
    std::ios* m_Ios;
};
