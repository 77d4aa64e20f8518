#pragma once

/// The base of every service an application context keeps in its service
/// list; a service is found by a dynamic cast over that list.
class IService
{
public:
    virtual ~IService() = default;
};
