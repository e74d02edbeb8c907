#pragma once

// A property read with read access and written with write access.
#define DB_PROPERTY(ClassName, Type, getter, setter, ArgType, member)                                                  \
    Type ClassName::getter() const                                                                                     \
    {                                                                                                                  \
        assertReadEnabled();                                                                                           \
        return member;                                                                                                 \
    }                                                                                                                  \
    void ClassName::setter(ArgType value)                                                                              \
    {                                                                                                                  \
        assertWriteEnabled();                                                                                          \
        member = value;                                                                                                \
    }
