/*
 * Holds compile-time SeedRows constants, each pairing an INSERT OR IGNORE statement with the
 * condition that finds the same rows again in the table. The two are tied by position: column1 in
 * the condition is whatever the INSERT's column list names first, so reordering that list without
 * renumbering the condition compares the wrong values. Their table names must agree as well, since
 * one is a separate field and the other is part of the SQL text. The members are views of string
 * literals, which live as long as the program, so copying a constant into a step list copies no
 * text.
 */
#pragma once

// Reference rows every database carries: typical workers' compensation and training figures per
// industry, payroll-tax rates and thresholds per state, and the compliance document categories.
// Inserted (INSERT OR IGNORE) whenever one of them is missing by its table's unique key: a missing
// row comes back, a row the user changed outside its unique key keeps the change. Internal to the
// schema steps.

#include "database/schema_step.hpp"

namespace vantrel::seeds {

// Only country and industry decide whether a row is there. If the restaurant rate of 2.5 has been
// edited to 3, 'AU' and 'restaurant' still match column1 and column2, and the row counts as
// present. If the industry itself was renamed, the match fails and the restaurant row is inserted
// again beside the renamed one. For the same reason, a figure changed in this list reaches new
// files but not rows that already exist.
inline constexpr SeedRows kIndustryCostFactors{
    .table = "industry_cost_factors",
    .insert_sql = R"sql(INSERT OR IGNORE INTO industry_cost_factors (country, industry, workers_comp_rate_typical, typical_training_cost, typical_turnover_months) VALUES
    ('AU', 'restaurant', 2.5, 2000, 24),
    ('AU', 'hospitality', 2.5, 2000, 18),
    ('AU', 'retail', 1.5, 1500, 18),
    ('AU', 'construction', 7.0, 3000, 36),
    ('AU', 'professional_services', 1.0, 5000, 48),
    ('AU', 'healthcare', 2.0, 4000, 36),
    ('AU', 'trades', 5.0, 3000, 36),
    ('AU', 'other', 2.0, 2000, 24))sql",
    .key_match = "t.country = v.column1 AND t.industry = v.column2",
};

// The key leaves out effective_from, so the table holds one current row for a state and not a
// history of rates. A second NSW row with a later date would have the same key as the first and be
// ignored on insert. Changing NSW from 4.85 here likewise leaves a file that already has an NSW
// row as it is; updating such files takes a step of another kind.
inline constexpr SeedRows kPayrollTaxRates{
    .table = "payroll_tax_rates",
    .insert_sql = R"sql(INSERT OR IGNORE INTO payroll_tax_rates (country, state, tax_rate, threshold, effective_from) VALUES
    ('AU', 'NSW', 4.85, 1200000, '2024-07-01'),
    ('AU', 'VIC', 4.85, 700000, '2024-07-01'),
    ('AU', 'QLD', 4.75, 1300000, '2024-07-01'),
    ('AU', 'WA', 5.5, 1000000, '2024-07-01'),
    ('AU', 'SA', 4.95, 1500000, '2024-07-01'),
    ('AU', 'TAS', 4.0, 1250000, '2024-07-01'),
    ('AU', 'ACT', 6.85, 2000000, '2024-07-01'),
    ('AU', 'NT', 5.5, 1500000, '2024-07-01'))sql",
    .key_match = "t.country = v.column1 AND t.state = v.column2",
};

// The id alone identifies a category, so it has to stay stable: renaming 'cat_rsa' would insert a
// second row and leave the old one in existing files. A NULL industry marks a category not tied to
// one industry, and a NULL validity one without a typical period, such as the White Card. Neither
// column could serve in key_match, because in SQL NULL = NULL is not true and those rows would
// look missing on every opening.
inline constexpr SeedRows kComplianceCategories{
    .table = "compliance_categories",
    .insert_sql = R"sql(INSERT OR IGNORE INTO compliance_categories (id, category, subcategory, industry, description, typical_validity_months) VALUES
    ('cat_rsa', 'staff', 'RSA Certificate', 'hospitality', 'Responsible Service of Alcohol certificate', 36),
    ('cat_rsa_nsw', 'staff', 'RSA Competency Card', 'hospitality', 'NSW RSA competency card', 60),
    ('cat_rcg', 'staff', 'RCG Certificate', 'hospitality', 'Responsible Conduct of Gambling certificate', 60),
    ('cat_food_safety', 'staff', 'Food Safety Supervisor', 'hospitality', 'Food safety supervisor certificate', 60),
    ('cat_food_handler', 'staff', 'Food Handler Certificate', 'hospitality', 'Basic food handler training certificate', 36),
    ('cat_first_aid', 'staff', 'First Aid Certificate', NULL, 'First aid certificate (HLTAID011)', 36),
    ('cat_cpr', 'staff', 'CPR Certificate', NULL, 'CPR certificate (HLTAID009)', 12),
    ('cat_wwcc', 'staff', 'Working With Children Check', NULL, 'Working with children check clearance', 60),
    ('cat_police_check', 'staff', 'National Police Check', NULL, 'National police background check', 36),
    ('cat_white_card', 'staff', 'White Card', 'trades', 'Construction induction training card', NULL),
    ('cat_forklift', 'staff', 'Forklift Licence', 'trades', 'High risk work licence - forklift', 60),
    ('cat_ewp', 'staff', 'EWP Licence', 'trades', 'Elevated work platform licence', 60),
    ('cat_drivers', 'staff', 'Drivers Licence', NULL, 'Australian drivers licence', 60),
    ('cat_heavy_vehicle', 'staff', 'Heavy Vehicle Licence', 'trades', 'Heavy rigid or multi-combination licence', 60),
    ('cat_abn', 'business', 'ABN Registration', NULL, 'Australian Business Number registration', NULL),
    ('cat_gst', 'business', 'GST Registration', NULL, 'Goods and Services Tax registration', NULL),
    ('cat_liquor_licence', 'business', 'Liquor Licence', 'hospitality', 'State liquor licence', 12),
    ('cat_food_licence', 'business', 'Food Business Licence', 'hospitality', 'Council food premises registration', 12),
    ('cat_builder_licence', 'business', 'Builder Licence', 'trades', 'State building licence or registration', 36),
    ('cat_electrical_licence', 'business', 'Electrical Licence', 'trades', 'Electrical contractor licence', 36),
    ('cat_plumbing_licence', 'business', 'Plumbing Licence', 'trades', 'Plumbing contractor licence', 36),
    ('cat_professional_reg', 'business', 'Professional Registration', 'professional_services', 'Industry-specific professional registration', 12),
    ('cat_public_liability', 'insurance', 'Public Liability Insurance', NULL, 'Public liability insurance certificate', 12),
    ('cat_professional_indemnity', 'insurance', 'Professional Indemnity', 'professional_services', 'Professional indemnity insurance', 12),
    ('cat_workers_comp', 'insurance', 'Workers Compensation', NULL, 'Workers compensation insurance policy', 12),
    ('cat_product_liability', 'insurance', 'Product Liability Insurance', NULL, 'Product liability insurance certificate', 12),
    ('cat_vehicle_insurance', 'insurance', 'Vehicle Insurance', NULL, 'Commercial vehicle insurance', 12),
    ('cat_building_insurance', 'insurance', 'Building Insurance', NULL, 'Building and contents insurance', 12),
    ('cat_test_tag', 'equipment', 'Test & Tag Records', NULL, 'Electrical test and tag records', 12),
    ('cat_fire_safety', 'equipment', 'Fire Safety Certificate', NULL, 'Annual fire safety statement', 12),
    ('cat_gas_cert', 'equipment', 'Gas Certificate', 'hospitality', 'Gas appliance compliance certificate', 24),
    ('cat_equipment_cert', 'equipment', 'Equipment Certification', 'trades', 'Plant and equipment safety certification', 12),
    ('cat_lease', 'property', 'Lease Agreement', NULL, 'Commercial property lease agreement', NULL),
    ('cat_da', 'property', 'Development Approval', NULL, 'Development or planning approval', NULL),
    ('cat_occ_cert', 'property', 'Occupation Certificate', NULL, 'Building occupation certificate', NULL),
    ('cat_asbestos', 'property', 'Asbestos Register', NULL, 'Asbestos management register', NULL))sql",
    .key_match = "t.id = v.column1",
};

}  // namespace vantrel::seeds
