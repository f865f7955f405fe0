#pragma once
// customers
