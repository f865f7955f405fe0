#pragma once
// The schema; its inline part and its template part follow.
#include "schema.inl"
#include "schema.tpp"
