#pragma once

// A small family of classes that exercises contract checks over a class hierarchy.
namespace MarovantDbcTest {

class Animal
{
public:
    virtual ~Animal();

protected:
    void* m_Owner = nullptr;
};

class Human : public Animal
{
public:
    ~Human() override;
};

class Pellimor : public Human
{
public:
    Pellimor();
    ~Pellimor() override;
    bool SetValue(int value);
    int GetValue() const { return m_Value; }

private:
    int m_Value;
};

} // namespace MarovantDbcTest
