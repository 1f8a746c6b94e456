#pragma once

// The common base of the protocol's client classes and of the server class.
class QuorvisCommon
{};
