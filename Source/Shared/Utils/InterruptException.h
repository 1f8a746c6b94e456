#pragma once

#include <exception>

// The base of the framework's exceptions.
class InterruptException : public std::exception
{
public:
    InterruptException() = default;
    ~InterruptException() override;

    int GetValue() const { return m_Value; }

protected:
    int m_Value = 0;
};
