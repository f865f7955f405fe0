#pragma once
// event table
