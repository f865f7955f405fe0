#pragma once
// lib
