// The Fair Work modern awards an Australian business chooses from, and how an
// award's category picks the industry of a new organisation's default pins.
// Fixed reference data: nothing stores, edits or downloads it.

export interface FairWorkAward {
  id: string;
  name: string;
  shortName: string;
  category: string;
}

/** The wizard's "Something else"; not an entry of the catalogue. */
export const otherAwardId = "__other__";
export const otherAwardName = "Other";

const PS = "Professional Services";
const HC = "Healthcare";
const TR = "Transport";
const HO = "Hospitality";
const MF = "Manufacturing";
const OT = "Other";
const TC = "Trades & Construction";
const MI = "Mining";
const RE = "Retail";
const ED = "Education";

const rows: [id: string, shortName: string, category: string, name: string][] = [
  ["MA000139", "Aboriginal Legal Rights", PS, "Aboriginal Legal Rights Movement Award 2016"],
  ["MA000115", "Aboriginal Health Workers", HC, "Aboriginal Community Controlled Health Services Award 2020"],
  ["MA000018", "Aged Care", HC, "Aged Care Award 2010"],
  ["MA000046", "Air Pilots", TR, "Air Pilots Award 2020"],
  ["MA000047", "Aircraft Cabin Crew", TR, "Aircraft Cabin Crew Award 2020"],
  ["MA000048", "Airline Ground Staff", TR, "Airline Operations — Ground Staff Award 2020"],
  ["MA000049", "Airport Employees", TR, "Airport Employees Award 2020"],
  ["MA000141", "Airservices Australia", TR, "Airservices Australia Enterprise Award 2016"],
  ["MA000092", "Alpine Resorts", HO, "Alpine Resorts Award 2020"],
  ["MA000060", "Aluminium Industry", MF, "Aluminium Industry Award 2020"],
  ["MA000098", "Ambulance & Patient Transport", HC, "Ambulance and Patient Transport Industry Award 2020"],
  ["MA000080", "Amusement & Events", HO, "Amusement, Events and Recreation Award 2020"],
  ["MA000118", "Animal Care & Vet", HC, "Animal Care and Veterinary Services Award 2020"],
  ["MA000114", "Aquaculture", OT, "Aquaculture Industry Award 2020"],
  ["MA000079", "Architects", PS, "Architects Award 2020"],
  ["MA000054", "Asphalt Industry", TC, "Asphalt Industry Award 2020"],
  ["MA000137", "Australia Post", OT, "Australia Post Enterprise Award 2015"],
  ["MA000147", "ABC", OT, "Australian Broadcasting Corporation Enterprise Award 2016"],
  ["MA000143", "ABS Interviewers", OT, "Australian Bureau of Statistics (Interviewers) Enterprise Award 2016"],
  ["MA000146", "ACT Public Sector", OT, "Australian Capital Territory Public Sector Enterprise Award 2016"],
  ["MA000142", "AFP", OT, "Australian Federal Police Award 2016"],
  ["MA000153", "Australian Government", OT, "Australian Government Industry Award 2016"],
  ["MA000144", "ANSTO", OT, "Australian Nuclear Science and Technology Organisation Award 2016"],
  ["MA000124", "Australian Public Service", OT, "Australian Public Service Enterprise Award 2015"],
  ["MA000019", "Banking & Finance", PS, "Banking, Finance and Insurance Award 2020"],
  ["MA000001", "Black Coal Mining", MI, "Black Coal Mining Industry Award 2010"],
  ["MA000078", "Book Industry", RE, "Book Industry Award 2010"],
  ["MA000091", "Broadcasting & Cinemas", OT, "Broadcasting, Recorded Entertainment and Cinemas Award 2020"],
  ["MA000020", "Building On-site", TC, "Building and Construction General On-site Award 2020"],
  ["MA000021", "Business Equipment", RE, "Business Equipment Award 2020"],
  ["MA000148", "CSIRO", OT, "Commonwealth Scientific and Industrial Research Organisation Award 2016"],
  ["MA000095", "Car Parking", OT, "Car Parking Award 2020"],
  ["MA000055", "Cement & Quarrying", MI, "Cement, Lime and Quarrying Award 2020"],
  ["MA000070", "Cemetery Industry", OT, "Cemetery Industry Award 2020"],
  ["MA000120", "Children's Services", ED, "Children's Services Award 2010"],
  ["MA000149", "Christmas Island Admin", OT, "Christmas Island Administration Award 2016"],
  ["MA000127", "Chullora Printing", MF, "Printing Industry Chullora Production Award 2015"],
  ["MA000022", "Cleaning Services", OT, "Cleaning Services Award 2020"],
  ["MA000002", "Clerks Private", PS, "Clerks — Private Sector Award 2020"],
  ["MA000045", "Coal Export Terminals", MI, "Coal Export Terminals Award 2020"],
  ["MA000083", "Commercial Sales", PS, "Commercial Sales Award 2020"],
  ["MA000056", "Concrete Products", MF, "Concrete Products Award 2020"],
  ["MA000023", "Contract Call Centres", PS, "Contract Call Centres Award 2020"],
  ["MA000110", "Corrections & Detention", OT, "Corrections and Detention (Private Sector) Award 2020"],
  ["MA000024", "Cotton Ginning", OT, "Cotton Ginning Award 2020"],
  ["MA000085", "Dredging Industry", OT, "Dredging Industry Award 2020"],
  ["MA000096", "Dry Cleaning & Laundry", OT, "Dry Cleaning and Laundry Industry Award 2020"],
  ["MA000075", "Post-Secondary Education", ED, "Educational Services (Post-Secondary Education) Award 2020"],
  ["MA000076", "Schools General Staff", ED, "Educational Services (Schools) General Staff Award 2020"],
  ["MA000077", "Teachers", ED, "Educational Services (Teachers) Award 2020"],
  ["MA000088", "Electrical Power", OT, "Electrical Power Industry Award 2020"],
  ["MA000025", "Electrical Contracting", TC, "Electrical, Electronic and Communications Contracting Award 2020"],
  ["MA000003", "Fast Food", HO, "Fast Food Industry Award 2020"],
  ["MA000111", "Fire Fighting", OT, "Fire Fighting Industry Award 2020"],
  ["MA000094", "Fitness Industry", OT, "Fitness Industry Award 2020"],
  ["MA000073", "Food Manufacturing", MF, "Food, Beverage and Tobacco Manufacturing Award 2020"],
  ["MA000105", "Funeral Industry", OT, "Funeral Industry Award 2020"],
  ["MA000101", "Gardening & Landscaping", TC, "Gardening and Landscaping Services Award 2020"],
  ["MA000061", "Gas Industry", OT, "Gas Industry Award 2020"],
  ["MA000004", "General Retail", RE, "General Retail Industry Award 2020"],
  ["MA000138", "GrainCorp", OT, "GrainCorp Operations Limited Award 2015"],
  ["MA000026", "Printing & Publishing", MF, "Graphic Arts, Printing and Publishing Award 2020"],
  ["MA000005", "Hair & Beauty", RE, "Hair and Beauty Industry Award 2010"],
  ["MA000027", "Health Professionals", HC, "Health Professionals and Support Services Award 2020"],
  ["MA000157", "Health Professionals (Vic)", HC, "Health Professionals, Medical Scientists and Support Services (Victoria) State Reference Public Sector Award 2018"],
  ["MA000006", "Higher Ed Academic", ED, "Higher Education Industry — Academic Staff — Award 2020"],
  ["MA000007", "Higher Ed General Staff", ED, "Higher Education Industry — General Staff — Award 2020"],
  ["MA000008", "Horse & Greyhound Training", OT, "Horse and Greyhound Training Award 2020"],
  ["MA000028", "Horticulture", OT, "Horticulture Award 2020"],
  ["MA000009", "Hospitality General", HO, "Hospitality Industry (General) Award 2020"],
  ["MA000064", "Hydrocarbons Geologists", MI, "Hydrocarbons Field Geologists Award 2020"],
  ["MA000062", "Hydrocarbons Upstream", MI, "Hydrocarbons Industry (Upstream) Award 2020"],
  ["MA000029", "Joinery & Building", TC, "Joinery and Building Trades Award 2020"],
  ["MA000067", "Journalists", PS, "Journalists Published Media Award 2020"],
  ["MA000099", "Labour Market Assistance", PS, "Labour Market Assistance Industry Award 2020"],
  ["MA000116", "Legal Services", PS, "Legal Services Award 2020"],
  ["MA000081", "Live Performance", OT, "Live Performance Award 2020"],
  ["MA000112", "Local Government", OT, "Local Government Industry Award 2020"],
  ["MA000117", "Mannequins & Models", OT, "Mannequins and Models Award 2020"],
  ["MA000010", "Manufacturing", MF, "Manufacturing and Associated Industries and Occupations Award 2020"],
  ["MA000093", "Marine Tourism", TR, "Marine Tourism and Charter Vessels Award 2020"],
  ["MA000050", "Marine Towage", TR, "Marine Towage Award 2020"],
  ["MA000086", "Maritime Offshore Oil & Gas", MI, "Maritime Offshore Oil and Gas Award 2020"],
  ["MA000030", "Market & Social Research", PS, "Market and Social Research Award 2020"],
  ["MA000059", "Meat Industry", MF, "Meat Industry Award 2020"],
  ["MA000031", "Medical Practitioners", HC, "Medical Practitioners Award 2020"],
  ["MA000130", "Metro Newspapers SA/TAS", MF, "Metropolitan Newspapers (South Australia and Tasmania) Printing Award 2015"],
  ["MA000011", "Mining Industry", MI, "Mining Industry Award 2020"],
  ["MA000104", "Miscellaneous", OT, "Miscellaneous Award 2020"],
  ["MA000032", "Mobile Crane Hiring", TC, "Mobile Crane Hiring Award 2020"],
  ["MA000129", "NT News", MF, "Nationwide News (Northern Territory) Printing Award 2015"],
  ["MA000151", "NT Public Sector", OT, "Northern Territory Public Sector Award 2016"],
  ["MA000156", "Note Printing Australia", MF, "Note Printing Australia Limited Award 2018"],
  ["MA000033", "Nursery", OT, "Nursery Award 2020"],
  ["MA000131", "Nurses ANMF Vic LG", HC, "Nurses (ANMF — Victorian Local Government) Award 2015"],
  ["MA000034", "Nurses", HC, "Nurses Award 2020"],
  ["MA000125", "Nurses & Midwives Vic", HC, "Nurses and Midwives (Victoria) State Reference Public Sector Award 2015"],
  ["MA000072", "Oil Refining", MF, "Oil Refining and Manufacturing Award 2020"],
  ["MA000133", "Optus", PS, "Optus Award 2015"],
  ["MA000145", "Parliamentary Staff", OT, "Commonwealth Parliamentary Staff Award 2016"],
  ["MA000063", "Passenger Vehicle Transport", TR, "Passenger Vehicle Transportation Award 2020"],
  ["MA000035", "Pastoral", OT, "Pastoral Award 2020"],
  ["MA000097", "Pest Control", OT, "Pest Control Industry Award 2020"],
  ["MA000069", "Pharmaceutical Industry", MF, "Pharmaceutical Industry Award 2020"],
  ["MA000012", "Pharmacy", HC, "Pharmacy Industry Award 2020"],
  ["MA000036", "Plumbing", TC, "Plumbing and Fire Sprinklers Award 2020"],
  ["MA000051", "Port Authorities", TR, "Port Authorities Award 2020"],
  ["MA000052", "Ports & Harbours", TR, "Ports, Harbours and Enclosed Water Vessels Award 2020"],
  ["MA000074", "Poultry Processing", MF, "Poultry Processing Award 2020"],
  ["MA000057", "Premixed Concrete", MF, "Premixed Concrete Award 2020"],
  ["MA000126", "HWT Printing", MF, "Printing Industry — Herald & Weekly Times — Production Award 2015"],
  ["MA000108", "Diving Industrial", OT, "Professional Diving Industry (Industrial) Award 2020"],
  ["MA000109", "Diving Recreational", OT, "Professional Diving Industry (Recreational) Award 2020"],
  ["MA000065", "Professional Employees", PS, "Professional Employees Award 2020"],
  ["MA000128", "QLD Newspapers Printing", MF, "Queensland Newspapers Printing Award 2015"],
  ["MA000013", "Racing Clubs", OT, "Racing Clubs Events Award 2020"],
  ["MA000014", "Racing Maintenance", OT, "Racing Industry Ground Maintenance Award 2020"],
  ["MA000015", "Rail Industry", TR, "Rail Industry Award 2020"],
  ["MA000106", "Real Estate", PS, "Real Estate Industry Award 2020"],
  ["MA000058", "Registered Clubs", HO, "Registered and Licensed Clubs Award 2020"],
  ["MA000140", "Reserve Bank", PS, "Reserve Bank of Australia Award 2016"],
  ["MA000119", "Restaurant Industry", HO, "Restaurant Industry Award 2020"],
  ["MA000039", "Long Distance Transport", TR, "Road Transport (Long Distance Operations) Award 2020"],
  ["MA000038", "Road Transport", TR, "Road Transport and Distribution Award 2020"],
  ["MA000107", "Salt Industry", MF, "Salt Industry Award 2020"],
  ["MA000068", "Seafood Processing", MF, "Seafood Processing Award 2020"],
  ["MA000122", "Seagoing Industry", TR, "Seagoing Industry Award 2020"],
  ["MA000016", "Security Services", OT, "Security Services Industry Award 2020"],
  ["MA000040", "Silviculture", OT, "Silviculture Award 2020"],
  ["MA000100", "SCHADS", HC, "Social, Community, Home Care and Disability Services Industry Award 2010"],
  ["MA000082", "Sporting Organisations", OT, "Sporting Organisations Award 2020"],
  ["MA000121", "State Government", OT, "State Government Agencies Award 2020"],
  ["MA000053", "Stevedoring", TR, "Stevedoring Industry Award 2020"],
  ["MA000084", "Storage & Wholesale", TR, "Storage Services and Wholesale Award 2020"],
  ["MA000087", "Sugar Industry", MF, "Sugar Industry Award 2020"],
  ["MA000103", "Supported Employment", HC, "Supported Employment Services Award 2020"],
  ["MA000066", "Surveying", PS, "Surveying Award 2020"],
  ["MA000041", "Telecommunications", PS, "Telecommunications Services Award 2020"],
  ["MA000123", "Telstra", PS, "Telstra Award 2015"],
  ["MA000017", "Textile & Clothing", MF, "Textile, Clothing, Footwear and Associated Industries Award 2020"],
  ["MA000071", "Timber Industry", MF, "Timber Industry Award 2020"],
  ["MA000042", "Cash in Transit", TR, "Transport (Cash in Transit) Award 2020"],
  ["MA000102", "Travelling Shows", OT, "Travelling Shows Award 2020"],
  ["MA000089", "Vehicle Services", RE, "Vehicle Repair, Services and Retail Award 2020"],
  ["MA000152", "Vic Govt Schools Early Childhood", ED, "Victorian Government Schools — Early Childhood — Award 2016"],
  ["MA000155", "Vic Govt Schools", ED, "Victorian Government Schools Award 2018"],
  ["MA000150", "Vic LG Early Childhood", ED, "Victorian Local Government (Early Childhood Education Employees) Award 2016"],
  ["MA000132", "Vic Local Government", OT, "Victorian Local Government Award 2015"],
  ["MA000135", "Vic Public Service", OT, "Victorian Public Service Award 2015"],
  ["MA000134", "Vic State Govt Agencies", OT, "Victorian State Government Agencies Award 2015"],
  ["MA000136", "Viterra Bulk Handling", OT, "Viterra Bulk Handling Award 2015"],
  ["MA000043", "Waste Management", OT, "Waste Management Award 2020"],
  ["MA000113", "Water Industry", OT, "Water Industry Award 2020"],
  ["MA000090", "Wine Industry", MF, "Wine Industry Award 2020"],
  ["MA000044", "Wool Storage & Testing", OT, "Wool Storage, Sampling and Testing Award 2020"],
];

export const awardCatalogue: readonly FairWorkAward[] = rows.map(([id, shortName, category, name]) =>
  Object.freeze({ id, name, shortName, category }),
);

/** Exact, case-sensitive id match; "__other__" and unknown ids find nothing. */
export function findAward(id: string): FairWorkAward | undefined {
  return awardCatalogue.find((a) => a.id === id);
}

export function awardCategoryToIndustry(category: string): string {
  switch (category) {
    case "Hospitality":
      return "hospitality";
    case "Trades & Construction":
      return "trades";
    case "Professional Services":
      return "professional_services";
    case "Retail":
      return "retail";
    default:
      return category.toLowerCase();
  }
}

/**
 * The award list for a search box: the whole catalogue for a query of blanks,
 * else the awards whose full name, short name or id contains the query
 * lower-cased as typed (not trimmed).
 */
export function searchAwards(query: string): FairWorkAward[] {
  if (query.trim() === "") return [...awardCatalogue];
  const q = query.toLowerCase();
  return awardCatalogue.filter(
    (a) => a.name.toLowerCase().includes(q) || a.shortName.toLowerCase().includes(q) || a.id.toLowerCase().includes(q),
  );
}

/** The industry key of a chosen award: "Other" for none, "Something else" or an unknown id. */
export function industryForAward(awardId: string): string {
  if (!awardId || awardId === otherAwardId) return "Other";
  const award = findAward(awardId);
  return award ? awardCategoryToIndustry(award.category) : "Other";
}
