#pragma once

#include <QVariantMap>

// A library object that writes back every key it was read with, also the keys its class does not know.
// Records written by another installation or by a later version of the program keep their values through
// our saves: the dictionary last applied is kept, and the object's own values are laid over it on writing.
template <typename Base> class VLPropertyListKeeping : public Base
{
public:
    QVariantMap propertyListRepresentation() const override
    {
        QVariantMap dictionary = m_keptPropertyList;
        dictionary.insert(Base::propertyListRepresentation());
        return dictionary;
    }

    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override
    {
        m_keptPropertyList = dictionary;
        Base::setValuesFromPropertyListRepresentation(dictionary);
    }

protected:
    VLPropertyListKeeping() = default;

    const QVariantMap &keptPropertyList() const { return m_keptPropertyList; }

private:
    QVariantMap m_keptPropertyList;
};
