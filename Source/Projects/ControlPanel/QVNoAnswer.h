// A request the server did not answer in time. Over UDP a request with no answer may
// still arrive and be carried out: the panel says "no answer", never that it failed,
// and reads the server again to show what happened. This is the one place that tells
// a result with no answer apart from a refusal or a request never sent.
#pragma once

#include "Utils/KelString.h"

class Error;
class QVServerStatus;

// The request was sent (or its reply awaited) and nothing answered before its deadline.
bool IsNoAnswer(const Error& result);

// "<request>: no answer within 5 s; the Quorvis may still carry it out." The request is
// named as its user knows it (a button's text); the seconds are every request's one
// reply time.
Kel::String NoAnswerSentence(const Kel::String& request);

// What every page says of a server that serves nobody, one wording per state: a
// status that says the server is stopped gives "Quorvis is not running."; no status at
// all (no answer, nothing readable) "Quorvis is not responding.".
Kel::String NotServingSentence(const QVServerStatus& status);
