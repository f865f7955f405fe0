#pragma once
// permissions
